/*
 * Checks a nick name in two steps, first the characters by pattern, then the summed weight;
 * isValidNickName runs the same check on a copy for finished names.
 */
#include "nicknamevalidator.h"

#include <QRegularExpression>

namespace KX {

NickNameValidator::NickNameValidator(QObject *parent) : QValidator(parent) {}

QValidator::State NickNameValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Acceptable;
    static const QRegularExpression rule(QStringLiteral("(^([\u4e00-\u9fa5]|[a-zA-Z])*$)"));
    if (!rule.match(input).hasMatch())
        return Invalid;
    int weight = 0;
    // Six ideographs weigh 12 and pass; one letter more makes 13 and fails.
    for (const QChar c : input)
        weight += (c.isUpper() || c.isLower()) ? 1 : 2;
    return weight > 12 ? Invalid : Acceptable;
}

bool NickNameValidator::isValidNickName(const QString &nick, bool allowEmpty)
{
    if (nick.isEmpty())
        return allowEmpty;
    QString text = nick;
    int pos = 0;
    return NickNameValidator().validate(text, pos) == Acceptable;
}

} // namespace KX
