// The boolean variable is a QObject; its meta-object is made from the header.
#include "pages/angle_vars.hpp"
