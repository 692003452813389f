#pragma once

#include "core/taxcode_check.h"
#include "directory/place_lives.h"

#include <string>
#include <variant>
#include <vector>

// The places of a directory file as the tax code check asks for them: the days of each, its name
// and province (of a code with several rows, those of its latest), from one read of table Places,
// found by a table indexed by the code's letter and digits.
class CheckPlaces : public PlaceRegister {
public:
    explicit CheckPlaces(const std::vector<larvanto::PlaceLives::Record>& records);

    // Opens the directory file at path (raw bytes) and reads its table Places. The error is a
    // one-line message naming the file; a file without the table is refused too.
    static std::variant<CheckPlaces, std::string> load(const std::string& path);

    std::optional<Place> find(std::string_view code) const override;
    bool existedOn(std::string_view code, const DateValue& date) const override;

private:
    struct Entry {
        std::string name;
        std::string province;
        bool state = false;
        std::vector<larvanto::PlaceLives::Span> spans;
    };

    // -1 for a code of no place.
    static int slotOf(std::string_view code);

    std::vector<int> entryOf_; // by slotOf
    std::vector<Entry> entries_;
};
