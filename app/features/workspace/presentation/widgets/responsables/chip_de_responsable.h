#pragma once

// One assignee of a task as a small pill with photo and name. A tap removes the assignee
// (the owner's action runs, nothing is asked); the pill deepens its fill while the pointer
// is over it.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tolvan {

class UserAvatar;

// The theme's accent with its HSL lightness lowered by 0.08, kept within 0 and 1; hue,
// saturation and opacity unchanged.
QColor _accentMasProfundo(const QWidget* contexto);

class HoverAssigneeChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kAltoMinimo = 44;  // the tap band around the pill
    static constexpr int kRadioDeAvatar = 10;

    // `foto`: the photo's absolute address, or none; `alTocar` runs on every tap.
    HoverAssigneeChip(QString nombre, std::optional<QString> foto, std::function<void()> alTocar,
                      QWidget* parent = nullptr);
    ~HoverAssigneeChip() override;

    const QString& nombre() const { return nombre_; }
    bool hovered() const { return hovered_; }
    // The pill's fill as painted now (it moves towards the hovered or plain fill).
    QColor relleno() const { return relleno_; }
    // What the circle shows without a photo: the name's first character, "?" when blank;
    // empty when the photo's avatar is shown instead.
    QString letraDelCirculo() const;
    // The photo's avatar, or nullptr without a photo.
    UserAvatar* avatar() const { return avatar_; }
    // Where the pill sits in the chip.
    QRectF pildora() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ponerHovered(bool hovered);
    QColor rellenoDeseado() const;
    void irAlRelleno();
    QFont fuenteDelNombre() const;

    const QString nombre_;
    const std::optional<QString> foto_;
    const std::function<void()> alTocar_;
    bool hovered_ = false;
    QColor relleno_;
    QPointer<QVariantAnimation> animacion_;
    UserAvatar* avatar_ = nullptr;
};

}  // namespace tolvan
