#pragma once
#include "support/ErrorMatchers.h"
