// What every test file includes besides the program's own headers, compiled once per build.
#pragma once

#include "precompiled_qt.h"

#include <QtTest/QtTest>
