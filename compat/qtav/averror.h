#pragma once

#include <QMetaType>
#include <QString>

namespace QtAV {

class AVError
{
public:
    enum ErrorCode {
        NoError,
        OpenError,       // the file or stream could not be opened or has nothing to play
        FormatError,     // the container is not recognised
        NetworkError,
        ReadError,       // reading or decoding failed after the start
        UnknowError,
    };

    AVError() = default;
    AVError(ErrorCode code, const QString &detail, int backendCode = 0)
        : m_code(code), m_detail(detail), m_backendCode(backendCode)
    {
    }

    ErrorCode error() const { return m_code; }
    // The back end's own error number (negative), 0 when there is none.
    int backendErrorCode() const { return m_backendCode; }
    QString string() const;

private:
    ErrorCode m_code = NoError;
    QString m_detail;
    int m_backendCode = 0;
};

} // namespace QtAV

Q_DECLARE_METATYPE(QtAV::AVError)
