#include <gtest/gtest.h>

#include "SmfBytes.h"
