#include "ppeerlistviewbase.h"

PPeerListViewBase::PPeerListViewBase(QWidget *parent) : QFrame(parent) {}
