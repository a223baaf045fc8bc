#pragma once

#include <QValidator>

namespace KX {

// The one nick-name rule: ideographs U+4E00..U+9FA5 and Latin letters only, a letter weighing 1
// and an ideograph 2, at most 12 in all. Empty text passes while typing.
class NickNameValidator : public QValidator
{
    Q_OBJECT
public:
    explicit NickNameValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // A finished name; empty passes only with allowEmpty.
    static bool isValidNickName(const QString &nick, bool allowEmpty);
};

} // namespace KX
