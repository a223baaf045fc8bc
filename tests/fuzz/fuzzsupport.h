#pragma once

#include "wyxlog.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Parsers log what they reject; at thousands of inputs a second that output only slows the run.
inline void quietLogs()
{
    WYX::setLogMinLevel(WYX::LOG_LEVEL_FATAL);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// A broken invariant is a crash, so that the fuzzer keeps the input.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The run's own folder for the files a target writes. A static object, so that it goes with its
// files when libFuzzer ends the run through exit(); made on first use.
inline const QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace fuzz
