// _larvanto: the C library's generator and checker as Python types. The records are made here,
// at C speed: each is an instance of the namedtuple class the package gives, its strings decoded
// from the library's UTF-8 texts.
#include "bindings/python/string_cache.h"
#include "library/larvanto.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace py = pybind11;

namespace {

// The most persons one fill holds: what a Python caller gets at a time from persons().
constexpr std::uint64_t MostAtOnce = 1 << 16;

py::str decoded(const larvanto_text& text) {
    PyObject* value = PyUnicode_DecodeUTF8(text.data, static_cast<Py_ssize_t>(text.size), "strict");
    if (!value)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(value);
}

// A tuple of `type` (a subclass of tuple, as a namedtuple class is) holding the items.
PyObject* newRecord(PyTypeObject* type, std::size_t size) {
    PyObject* record = type->tp_alloc(type, static_cast<Py_ssize_t>(size));
    if (!record)
        throw py::error_already_set();
    return record;
}

class Generator {
public:
    Generator(std::optional<std::string> population, std::optional<std::string> directory,
              std::uint64_t seed, std::optional<std::string> sex, int bornFrom, int bornTo,
              int ageYoungest, int ageOldest, long abroad, std::optional<std::string> today,
              bool unique, std::optional<std::string> fields, long defects) {
        larvanto_options options;
        larvanto_options_init(&options);
        options.population = population ? population->c_str() : nullptr;
        options.directory = directory ? directory->c_str() : nullptr;
        options.seed = seed;
        options.sex = sex ? sex->c_str() : nullptr;
        options.born_from = bornFrom;
        options.born_to = bornTo;
        options.age_youngest = ageYoungest;
        options.age_oldest = ageOldest;
        options.abroad = abroad;
        options.today = today ? today->c_str() : nullptr;
        options.unique = unique ? 1 : 0;
        options.fields = fields ? fields->c_str() : nullptr;
        options.defects = defects;
        larvanto_generator* opened = nullptr;
        int status = 0;
        {
            py::gil_scoped_release release;
            status = larvanto_open(&options, &opened);
        }
        handle_.reset(opened);
        if (status != LARVANTO_OK)
            raise(status, opened ? larvanto_errmsg(opened) : "out of memory");
    }

    std::vector<std::string> fieldNames() const {
        std::vector<std::string> names;
        const larvanto_generator* g = open();
        for (std::size_t i = 0; i < larvanto_field_count(g); ++i)
            names.emplace_back(larvanto_field_name(g, i));
        return names;
    }

    // The persons first to first + count - 1 as a list of records of type.
    py::list fill(std::uint64_t first, std::uint64_t count, py::type type) {
        larvanto_generator* g = open();
        if (count > MostAtOnce)
            throw py::value_error("count: at most " + std::to_string(MostAtOnce) +
                                  " persons a fill");
        const std::size_t fields = larvanto_field_count(g);
        texts_.resize(static_cast<std::size_t>(count) * fields);
        int status = 0;
        {
            py::gil_scoped_release release;
            status = larvanto_fill(g, first, count, texts_.data());
        }
        if (status != LARVANTO_OK)
            raise(status, larvanto_errmsg(g));
        caches_.resize(fields);
        for (auto& cache : caches_) {
            if (!cache)
                cache = std::make_unique<StringCache>();
        }
        auto* recordType = reinterpret_cast<PyTypeObject*>(type.ptr());
        py::list records(static_cast<py::ssize_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            PyObject* record = newRecord(recordType, fields);
            PyList_SET_ITEM(records.ptr(), static_cast<Py_ssize_t>(i), record);
            for (std::size_t f = 0; f < fields; ++f) {
                const larvanto_text& text = texts_[i * fields + f];
                PyObject* value = caches_[f]->get({text.data, text.size});
                if (!value)
                    throw py::error_already_set();
                PyTuple_SET_ITEM(record, static_cast<Py_ssize_t>(f), value);
            }
            // Strings alone can make no cycle: the collector need not look at the record, as it
            // would find itself on its first pass.
            PyObject_GC_UnTrack(record);
        }
        return records;
    }

    void close() { handle_.reset(); }
    bool closed() const { return !handle_; }

private:
    struct Close {
        void operator()(larvanto_generator* g) const { larvanto_close(g); }
    };

    static void raise(int status, const std::string& message) {
        if (status == LARVANTO_ERROR_MEMORY)
            throw std::bad_alloc();
        if (status == LARVANTO_ERROR_DIRECTORY)
            throw py::value_error("larvanto: " + message); // an OSError would hide the reason
        throw py::value_error(message);
    }

    larvanto_generator* open() const {
        if (!handle_)
            throw py::value_error("the generator is closed");
        return handle_.get();
    }

    std::unique_ptr<larvanto_generator, Close> handle_;
    std::vector<larvanto_text> texts_;
    std::vector<std::unique_ptr<StringCache>> caches_; // by field
};

class Checker {
public:
    Checker(std::optional<std::string> directory, std::optional<std::string> today, bool strict) {
        larvanto_checker* opened = nullptr;
        const int status = larvanto_checker_open(directory ? directory->c_str() : nullptr,
                                                 today ? today->c_str() : nullptr,
                                                 strict ? LARVANTO_CHECK_STRICT : 0, &opened);
        handle_.reset(opened);
        if (status != LARVANTO_OK)
            throw py::value_error(opened ? larvanto_checker_errmsg(opened) : "out of memory");
    }

    // One record of type for the code's bytes; omocode_level an int, absent fields None.
    py::object check(const py::bytes& code, py::type type) {
        if (!handle_)
            throw py::value_error("the checker is closed");
        char* data = nullptr;
        Py_ssize_t size = 0;
        PyBytes_AsStringAndSize(code.ptr(), &data, &size);
        larvanto_text texts[LARVANTO_CHECK_FIELDS_MAX];
        const std::size_t fields = larvanto_check_field_count();
        if (larvanto_check(handle_.get(), data, static_cast<std::size_t>(size), texts) !=
            LARVANTO_OK)
            throw py::value_error(larvanto_checker_errmsg(handle_.get()));
        PyObject* record = newRecord(reinterpret_cast<PyTypeObject*>(type.ptr()), fields);
        py::object owner = py::reinterpret_steal<py::object>(record);
        for (std::size_t f = 0; f < fields; ++f) {
            py::object value = py::none();
            if (texts[f].data && std::string_view(larvanto_check_field_name(f)) == "omocode_level")
                value = py::int_(texts[f].data[0] - '0');
            else if (texts[f].data)
                value = decoded(texts[f]);
            PyTuple_SET_ITEM(record, static_cast<Py_ssize_t>(f), value.release().ptr());
        }
        return owner;
    }

    void close() { handle_.reset(); }

private:
    struct Close {
        void operator()(larvanto_checker* c) const { larvanto_checker_close(c); }
    };
    std::unique_ptr<larvanto_checker, Close> handle_;
};

std::vector<std::string> checkFieldNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < larvanto_check_field_count(); ++i)
        names.emplace_back(larvanto_check_field_name(i));
    return names;
}

std::vector<std::string> personFieldNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < larvanto_known_field_count(); ++i)
        names.emplace_back(larvanto_known_field_name(i));
    return names;
}

} // namespace

PYBIND11_MODULE(_larvanto, module) {
    module.doc() = "The C library liblarvanto; use the package larvanto, not this module.";
    module.attr("version") = larvanto_version();
    module.attr("check_fields") = checkFieldNames();
    module.attr("person_fields") = personFieldNames();
    module.attr("default_field_count") = LARVANTO_DEFAULT_FIELD_COUNT;
    module.attr("MOST_AT_ONCE") = MostAtOnce;
    py::class_<Generator>(module, "Generator")
        .def(py::init<std::optional<std::string>, std::optional<std::string>, std::uint64_t,
                      std::optional<std::string>, int, int, int, int, long,
                      std::optional<std::string>, bool, std::optional<std::string>, long>(),
             py::arg("population"), py::arg("directory"), py::arg("seed"), py::arg("sex"),
             py::arg("born_from"), py::arg("born_to"), py::arg("age_youngest"),
             py::arg("age_oldest"), py::arg("abroad"), py::arg("today"), py::arg("unique"),
             py::arg("fields"), py::arg("defects"))
        .def("field_names", &Generator::fieldNames)
        .def("fill", &Generator::fill)
        .def("close", &Generator::close)
        .def_property_readonly("closed", &Generator::closed);
    py::class_<Checker>(module, "Checker")
        .def(py::init<std::optional<std::string>, std::optional<std::string>, bool>(),
             py::arg("directory"), py::arg("today"), py::arg("strict"))
        .def("check", &Checker::check)
        .def("close", &Checker::close);
}
