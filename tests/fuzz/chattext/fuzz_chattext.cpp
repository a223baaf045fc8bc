// Chat text from outside: a received line turned into the list's rich text, and box or
// clipboard HTML turned into message text.
#include "chatdisplayview.h"
#include "chatinputview.h"
#include "fuzzsupport.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    // The only markup of a shown line is ours: line breaks and the 48 emotion images.
    static const QRegularExpression ours(QStringLiteral("<br>|<img src='\\.\\./\\.\\./\\.\\./\\.\\./\\.\\./Emotion/"
                                                        "([1-9]|[1-3][0-9]|4[0-8])\\.png'>"));
    QString rest = KX::ChatDisplayView::toDisplayHtml(text);
    rest.remove(ours);
    fuzz::check(!rest.contains(QLatin1Char('<')) && !rest.contains(QLatin1Char('>')), "markup of the sender shown");
    fuzz::check(!rest.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('\'')), "quote made up");

    const QString student = KX::ChatInputView::toMessageText(text, false);
    fuzz::check(student == student.simplified(), "student text keeps runs of blanks");
    const QString teacher = KX::ChatInputView::toMessageText(text, true);
    fuzz::check(teacher == teacher.trimmed(), "teacher text keeps outer blanks");
    return 0;
}
