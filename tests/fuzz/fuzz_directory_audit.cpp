#include "fuzz_input.h"

#include "directory/directory_audit.h"
#include "directory/prefix_completion.h"
#include "generator/birthplace_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace {

// The input as a whole directory file, on tmpfs, at a path of this process alone (workers run
// side by side). The store opens paths only, so the bytes go through the file system.
class InputFile {
public:
    InputFile() {
        char folder[] = "/dev/shm/larvanto-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        folder_ = folder;
        path_ = folder_ + "/Comuni.mdb";
    }
    ~InputFile() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& write(const std::uint8_t* data, std::size_t size) const {
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t wrote = ::write(fd, data + done, size - done);
            FUZZ_CHECK(wrote > 0);
            done += static_cast<std::size_t>(wrote);
        }
        FUZZ_CHECK(close(fd) == 0);
        return path_;
    }

private:
    std::string folder_;
    std::string path_;
};

bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

// What the audit promises of every field that reaches a person, read here from the UTF-16 the
// seek gives back: not empty, no control character, no lone surrogate, at most maxBytes in UTF-8.
void CheckField(std::u16string_view field, std::size_t maxBytes) {
    FUZZ_CHECK(!field.empty());
    std::size_t utf8Bytes = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char16_t unit = field[i];
        FUZZ_CHECK(!isControl(unit));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FUZZ_CHECK(i + 1 < field.size() && field[i + 1] >= 0xDC00 && field[i + 1] <= 0xDFFF);
            ++i;
            utf8Bytes += 4;
        } else {
            FUZZ_CHECK(unit < 0xDC00 || unit > 0xDFFF);
            utf8Bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    FUZZ_CHECK(utf8Bytes <= maxBytes);
}

// A refusal is one printable line that names the file.
void CheckRefusal(const std::string& message, const std::string& path) {
    const std::string head = "cannot use the directory " + path + ": ";
    FUZZ_CHECK(message.starts_with(head));
    FUZZ_CHECK(message.size() > head.size());
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
    }
}

} // namespace

// Input: the bytes of a directory file. It goes the whole way the bulk path takes: open, audit,
// and the seek of each of the 441 pairs of letters. Whatever the file holds, either the file is
// refused in one line, or every birthplace found keeps the audit's promise about its fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const InputFile file;
    const std::string& path = file.write(data, size);

    const auto loaded = loadBirthplaces(path);
    if (const auto* refused = std::get_if<std::string>(&loaded)) {
        CheckRefusal(*refused, path);
        return 0;
    }
    const auto& table = std::get<BirthplaceTable>(loaded);
    const std::size_t maxBytes = larvanto::DirectoryAudit{}.maxFieldBytes;
    int hits = 0;
    for (int first = 1; first <= BirthplaceTable::Letters; ++first) {
        for (int second = 1; second <= BirthplaceTable::Letters; ++second) {
            const larvanto::MunicipalityRecord* record = table.at(first, second);
            if (!record) {
                continue;
            }
            ++hits;
            FUZZ_CHECK(
                larvanto::beginsWithTyped(record->name, BirthplaceTable::typedText(first, second)));
            CheckField(record->name, maxBytes);
            CheckField(record->province, maxBytes);
            CheckField(record->code, maxBytes);
        }
    }
    FUZZ_CHECK(hits > 0 && hits == table.hits());
    return 0;
}
