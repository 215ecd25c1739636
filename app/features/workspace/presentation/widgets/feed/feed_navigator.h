#pragma once

// Brings a message of the open chat into view, built or not: the feed lays out only the rows
// near the viewport, so the navigator moves it towards the target in bounded steps, each at
// least 0.8 of a viewport and growing with the distance, until the target's row is built;
// then it centres that row and may light it up for a while. At most 80 steps.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tolvan {

class ChatFeed;

class FeedNavigator : public QObject {
    Q_OBJECT

public:
    static constexpr int kPasosMaximos = 80;
    static constexpr int kDuracionPorDefecto = 1600;

    explicit FeedNavigator(ChatFeed& feed, QObject* parent = nullptr);

    // Whether the target was brought into view. `ids`: the chat's message ids, oldest first,
    // from the same messages the feed shows. Every failure is a false, never an error.
    bool irA(const QString& id, const QStringList& ids, bool animar = true, int duracion = kDuracionPorDefecto,
             bool resaltar = true);
    // The smallest move that shows a built row whole; irA without highlight otherwise.
    bool mostrar(const QString& id, const QStringList& ids, bool animar);

    const QString& resaltado() const { return resaltado_; }
    // Steps the last irA took.
    int pasos() const { return pasos_; }

Q_SIGNALS:
    // A highlight started or ended.
    void cambiado();

private:
    void _prender(const QString& id, int duracion);

    QPointer<ChatFeed> feed_;
    QTimer temporizador_;
    QString resaltado_;
    int pasos_ = 0;
};

}  // namespace tolvan
