// The game's message boxes, drawn like the reset pop-up of the options page: the dimmed screen, the
// pop-up box, the message in the system font, and OK / Cancel buttons.
#pragma once

// Makes every engine message box from now on one of these (called once, by gameInit).
void installMessageBoxLook();
