// Reads arbitrary bytes as a room sync command; whatever reads is written and read again.
#include "synctypeconvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Numbers that pick a command's class; they survive a write and a read.
bool sameClass(const KX::BaseCmd &a, const KX::BaseCmd &b)
{
    if (a.type != b.type)
        return false;
    const auto *sa = dynamic_cast<const KX::CWStateSyncCmd *>(&a);
    const auto *sb = dynamic_cast<const KX::CWStateSyncCmd *>(&b);
    if (!sa || !sb)
        return !sa && !sb;
    if (sa->cw_cmd_type != sb->cw_cmd_type)
        return false;
    const auto *ea = dynamic_cast<const KX::BoardSyncEvent *>(&a);
    const auto *eb = dynamic_cast<const KX::BoardSyncEvent *>(&b);
    return ea && eb ? ea->object_type == eb->object_type : !ea && !eb;
}

// A written text that is read and written again gives the same text, except where a field's
// written form is wider than what the reader keeps: a chat text whose broken UTF-8 grows when
// it is written, and "necessary" (read from numbers, written as a boolean).
bool stableText(const KX::BaseCmd &cmd)
{
    if (cmd.type == 1)
        return false;
    const auto *state = dynamic_cast<const KX::CWStateSyncCmd *>(&cmd);
    return !(state && state->cw_cmd_type == 5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const std::shared_ptr<KX::BaseCmd> cmd = KX::ConvertJsonToSyncCmd(bytes);
    if (!cmd)
        return 0;
    const QByteArray text = KX::ConvertSyncCmdToJson(cmd.get());
    const std::shared_ptr<KX::BaseCmd> again = KX::ConvertJsonToSyncCmd(text);
    if (!again || !sameClass(*cmd, *again))
        std::abort();
    if (stableText(*again) && KX::ConvertSyncCmdToJson(again.get()) != text)
        std::abort();
    return 0;
}
