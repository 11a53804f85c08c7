#include "widgets/text_variable.hpp"
