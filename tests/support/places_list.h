#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// data/places.tsv read on its own, apart from the program's reader: each code's lives with begin
// and end as the file writes them.
using PlacesList = QHash<QString, QList<QPair<QString, QString>>>;

// Empty when the file cannot be read.
PlacesList readPlacesList(const QString& path);

// As the file's notes define it: begin is the first day of the place, end the first day without
// it. ISO dates order as their text does. The code is taken without spaces around it.
bool existedByList(const PlacesList& lives, const QString& code, const QDate& day);
