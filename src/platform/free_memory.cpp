/*
 * On glibc, schedules malloc_trim(0) through a zero-delay timer; elsewhere does nothing.
 */
#include "platform/free_memory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemorySoon()
{
#if defined(__GLIBC__)
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}
