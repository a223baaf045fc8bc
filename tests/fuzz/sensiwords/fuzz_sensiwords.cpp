// The sensitive-word list as it comes from the service: UTF-8 lines into the word tree.
#include "fuzzsupport.h"
#include "sensitywordtree.h"
#include "sensitywordutility.h"

#include <QBuffer>
#include <QList>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray content = fuzz::bytes(data, size);
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    Base::SensityWordTree tree;
    const std::atomic<bool> stop{false};
    // A line too long for a word ends the load; what came before it is not checked.
    QString refusal;
    fuzz::check(!KX::SensityWordUtility::LoadWords(&buffer, &tree, stop, &refusal), "stopped without a request");
    if (!refusal.isEmpty())
        return 0;

    // Every listed word is found in a text made of itself, and what is found is never longer.
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const std::wstring word = QString::fromUtf8(line.constData(), line.size()).toStdWString();
        if (word.empty())
            continue;
        const std::wstring found = tree.ContainSensityWord(word);
        fuzz::check(!found.empty(), "listed word not found");
        fuzz::check(found.size() <= word.size(), "found more than the text");
    }
    fuzz::check(tree.ContainSensityWord(std::wstring()).empty(), "empty text matched");
    return 0;
}
