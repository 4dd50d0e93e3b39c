#include "GM2Class.h"

namespace sonaro {}  // namespace sonaro
