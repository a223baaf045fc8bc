#pragma once

#include <QList>
#include <QString>

namespace KX {

// One student of an answer sheet: his page is also the offset of his room key.
struct AnswerSheetUser
{
    quint32 uid = 0;
    qint32 page = 0;
    QString nick_name;
    QString group_name;
};

using AnswerSheetUserList = QList<AnswerSheetUser>;

} // namespace KX
