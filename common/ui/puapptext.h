#pragma once

#include <QString>

// The application's display name for window titles, from the UI string table where the
// program has one.
class PUAppText
{
public:
    static QString appName();
};
