#pragma once

#include "tolvan/plugins/deep_links.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <utility>
#include <vector>

namespace tolvan {

class InstanceChannel;

// The link a start carries: its first argument, or the one after a leading "--" (the
// desktop entry starts the program as "tolvan -- <link>"). Empty when there is none.
QString linkFromArguments(const QStringList& arguments);

// Brings a window to the front: a minimised one is restored (to maximised when it was), a
// maximised one stays maximised, any other is shown in its normal state.
void bringToFront(QWidget* window);

// The deep-link plugin: the initial link and the stream of links that later starts hand
// over through the instance channel. Each hand-over also brings the view's window to the
// front.
class DeepLinksPlugin final : public DeepLinks {
public:
    DeepLinksPlugin(QString initialLink, QWidget* view);
    ~DeepLinksPlugin() override;

    QString initialLink() const override { return initialLink_; }
    int listen(Listener listener) override;
    void unlisten(int id) override;

    // Takes the hand-overs that channel receives.
    void follow(InstanceChannel* channel);
    // A later start's link (maybe empty) arrived.
    void receive(const QString& link);

    // Links kept for a first listener at most; older ones are dropped.
    static constexpr size_t kMaxPendingLinks = 32;

private:
    QString initialLink_;
    QPointer<QWidget> view_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
    std::deque<QString> pending_;
    QMetaObject::Connection channelConnection_;
};

}  // namespace tolvan
