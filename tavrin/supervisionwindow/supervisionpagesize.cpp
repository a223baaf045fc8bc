#include "supervisionpagesize.h"

namespace {
constexpr int kSmallestPage = 24;
}

int supervisionPageSize() { return kSmallestPage; }
