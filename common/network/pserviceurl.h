#pragma once

#include <QString>

// Where the service API lives: "https://", the API host of the current environment, "/".
class PServiceUrl
{
public:
    static QString apiBaseUrl();
};
