#pragma once

// The narrow home bar's status button: my availability's name (when known and wanted) and my
// avatar ringed in the availability's colour. A tap opens the "Mi estado" picker.

#include "core/ui/controles/user_avatar.h"

#include <QAbstractButton>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace tolvan {

struct DatosDeMiEstado {
    std::optional<QString> nombreDelEstado;  // none: only the avatar
    DatosDeAvatar avatar;                    // radius is set by the button
};

class BotonDeMiEstado : public QAbstractButton {
    Q_OBJECT
public:
    explicit BotonDeMiEstado(QWidget* parent = nullptr);

    void setDatos(DatosDeMiEstado datos);
    QLabel* nombre() const { return nombre_; }
    UserAvatar* avatar() const { return avatar_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* fila_;
    QLabel* nombre_;
    UserAvatar* avatar_;
};

}  // namespace tolvan
