#include "native/posix_backend.hpp"

namespace platform {

std::unique_ptr<backend> make_default_backend() { return std::make_unique<native::posix_backend>(); }

}  // namespace platform
