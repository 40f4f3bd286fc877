// Handling this thread's waiting messages inside a wait, so that the window stays
// responsive while it lasts.
#pragma once

// Dispatches every waiting message of this thread; false when WM_QUIT was taken (it is
// posted again, for the loop that must end on it).
bool PumpMessages();
