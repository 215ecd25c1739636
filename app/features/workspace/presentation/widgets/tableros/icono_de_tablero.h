#pragma once

// The icon of a board, `lado` across: for My board a disc in the accent colour at 18 % with
// a person in the accent colour; for a group the shared avatar with the group's picture, a
// group icon as its fallback.

#include <QString>
#include <QWidget>

#include <optional>

namespace tolvan {

class UserAvatar;

class IconoDeTablero : public QWidget {
    Q_OBJECT
public:
    IconoDeTablero(bool mio, const std::optional<QString>& avatarUrl, int lado, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {lado_, lado_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mio_;
    int lado_;
    UserAvatar* avatar_ = nullptr;
};

}  // namespace tolvan
