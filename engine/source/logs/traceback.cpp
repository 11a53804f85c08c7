// Errors as text for the log: the kind (the error's type) and its message.
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

#include "platform/error_text.hpp"
#include "source/escalated_error.hpp"
#include "source/logs/dudezlogs.hpp"

namespace source::logs::dudezlogs {
namespace {

// Falls back to the raw type name when demangling is unavailable or fails.
std::string readable_type_name(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangler allocates with malloc, so the buffer has to be released with free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

// The error itself, and the one it was raised from, if any.
struct error_layer {
    std::string text;
    std::exception_ptr cause;
};

// Rethrows the error to learn its type. The pointer must not be null, which the callers check
// first, because rethrowing a null exception_ptr is undefined.
error_layer layer_of(const std::exception_ptr& error) {
    error_layer layer;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        layer.text = readable_type_name(typeid(e)) + ": " + platform::exception_text(e);
        // Only an error that also carries a std::nested_exception has a cause; otherwise cause
        // stays null and the chain ends here. An escalated_error caught below ends it too.
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) layer.cause = nested->nested_ptr();
    } catch (const escalated_error& e) {
        layer.text = readable_type_name(typeid(e)) + ": " + e.what();
    } catch (...) {
        layer.text = "unknown error";
    }
    return layer;
}

}  // namespace

std::string describe_exception(const std::exception_ptr& error) {
    if (!error) return "no error";
    return layer_of(error).text;
}

// Gives the message without the type name or the causes, unlike describe_exception.
std::string exception_message(const std::exception_ptr& error) {
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return platform::exception_text(e);
    } catch (const escalated_error& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string traceback_text(const std::exception_ptr& error, std::string_view where) {
    std::string text;
    if (!where.empty()) {
        text += "  raised inside ";
        text += where;
        text += "\n";
    }
    // The location line is kept even when there is no error to describe.
    if (!error) return text + "no error";
    error_layer layer = layer_of(error);
    text += layer.text;
    // The outermost error is already in the text, so at most 17 layers appear; deeper causes are
    // left out.
    for (int depth = 0; layer.cause && depth < 16; ++depth) {
        layer = layer_of(layer.cause);
        text += "\n  raised from " + layer.text;
    }
    return text;
}

}  // namespace source::logs::dudezlogs
