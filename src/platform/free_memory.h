#pragma once

// Gives back to the system the memory the program freed: after the start
// (the file read, the windows laid out) and after a lock dropped the items,
// the freed heap would otherwise stay the program's for the rest of the run.
// Asked for once the event loop is idle.
void ReturnFreedMemorySoon();
