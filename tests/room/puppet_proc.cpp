// A room participant in its own process, for tests that need the other side of a room elsewhere:
//   room_puppet_proc ROOM UID IDENTITY
// Prints "joined" once in the room, then one line per callback: name, numeric arguments and the
// bytes in hex. Reads commands from stdin: "ctrl DST PRIV HEX" sends a control message. Ends at EOF.

#include "roompuppet.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: room_puppet_proc ROOM UID IDENTITY\n");
        return 2;
    }
    std::mutex out;
    RoomPuppet puppet(quint32(std::stoul(argv[1])), quint32(std::stoul(argv[2])), std::stoi(argv[3]));
    puppet.sink().onRecord = [&out](const RoomRecord &r) {
        QByteArray line = r.name.toUtf8();
        for (qint64 a : r.args)
            line += ' ' + QByteArray::number(a);
        line += ' ' + (r.data.isEmpty() ? QByteArray("-") : r.data.toHex());
        std::lock_guard<std::mutex> guard(out);
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    };
    const int result = puppet.joinResult();
    {
        std::lock_guard<std::mutex> guard(out);
        std::printf(result == 0 ? "joined\n" : "failed %d\n", result);
        std::fflush(stdout);
    }
    if (result != 0)
        return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, hex;
        quint32 dst = 0, priv = 0;
        in >> command >> dst >> priv >> hex;
        if (command == "ctrl")
            puppet.sendCtrl(dst, quint16(priv), QByteArray::fromHex(QByteArray::fromStdString(hex)));
    }
    puppet.leave();
    return 0;
}
