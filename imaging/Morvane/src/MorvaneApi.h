#pragma once
// Export marker of the support classes: the other libraries and the tests reach them by name through
// libpixolo, whose other symbols stay hidden.

#define MORVANE_API __attribute__((visibility("default")))
