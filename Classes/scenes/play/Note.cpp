// CNote's one out-of-line member: its destructor, so the class has a home for its virtual table. The
// note's sprites are released with it; the note layer still holds those that were not removed.
#include "scenes/play/Note.h"

CNote::~CNote() = default;
