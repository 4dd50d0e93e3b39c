#include "MidiClass.h"

namespace sonaro {}  // namespace sonaro
