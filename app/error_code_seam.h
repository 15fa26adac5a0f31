// The input layer's name for the application state header.
#pragma once

#include "app/app_state.h"
