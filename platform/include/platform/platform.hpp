#pragma once
// The whole platform layer.
#include "platform/backend.hpp"
#include "platform/clipboard.hpp"
#include "platform/clock.hpp"
#include "platform/input.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "platform/types.hpp"
#include "platform/window.hpp"
