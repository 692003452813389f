#include "places_list.h"

#include <QFile>

#include <algorithm>

PlacesList readPlacesList(const QString& path) {
    PlacesList lives;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lives;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        if (fields.size() == 6)
            lives[fields[0]].append({fields[4], fields[5]});
    }
    return lives;
}

bool existedByList(const PlacesList& lives, const QString& code, const QDate& day) {
    const QString iso = day.toString(Qt::ISODate);
    const auto spans = lives.value(code.trimmed());
    return std::any_of(spans.begin(), spans.end(), [&iso](const QPair<QString, QString>& span) {
        return span.first <= iso && iso < span.second;
    });
}
