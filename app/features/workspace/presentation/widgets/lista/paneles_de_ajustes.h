#pragma once

// The settings panel ("left_settings_panel") and the own profile panel ("left_profile_panel")
// of the left sidebar, and their tiles: SettingsTile, ProfileEditCard with its edit dialog,
// AppVersionFooter. The panels read the controller again on each of its changes; the actions
// that leave the sidebar (the settings dialogs, the photo menu, signing out) are signals.

#include "core/ui/iconos/icono.h"
#include <QPointer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class EtiquetaRecortada;
class UserAvatar;
class WorkspaceController;

// One entry of the settings panel: icon box, title, subtitle (hidden when empty), chevron.
class SettingsTile : public QWidget {
    Q_OBJECT

public:
    SettingsTile(NombreDeIcono icono, QString titulo, QString subtitulo, QWidget* parent = nullptr);
    void setSubtitulo(const QString& subtitulo);
    QString subtitulo() const;

Q_SIGNALS:
    void tocado();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* subtitulo_ = nullptr;
};

// One editable field of the profile panel. The card shows the value, or the hint in the
// secondary colour when the value is empty; its edit dialog starts with the value (empty for
// an empty one) and shows the hint as the field's hint. Saving calls `guardado` with the text
// as typed, only when it differs from the value.
class ProfileEditCard : public QWidget {
    Q_OBJECT

public:
    ProfileEditCard(QString label, QString dialogTitle, QString hint, QWidget* parent = nullptr);
    void setValue(const QString& value);
    const QString& value() const { return value_; }
    // The text the card shows.
    QString textoMostrado() const;
    // Opens the edit dialog; completes when it closes.
    QCoro::Task<void> editar();

Q_SIGNALS:
    void guardado(const QString& texto);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString dialogTitle_;
    QString hint_;
    QString value_;
    EtiquetaRecortada* valor_ = nullptr;
};

// The settings panel.
class PanelDeAjustes : public QWidget {
    Q_OBJECT

public:
    explicit PanelDeAjustes(WorkspaceController& controlador, QWidget* parent = nullptr);
    void actualizar();
    // The profile card's avatar: my photo, my letter and my availability's ring.
    UserAvatar* avatar() const { return avatar_; }

Q_SIGNALS:
    void perfilPedido();
    void notificacionesPedidas();
    void temaPedido();
    void fondoPedido();
    void ayudaPedida();

private:
    QPointer<WorkspaceController> controlador_;
    QLabel* nombre_ = nullptr;
    QLabel* subtitulo_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    SettingsTile* tema_ = nullptr;
    SettingsTile* fondo_ = nullptr;
};

// The own profile panel.
class PanelDePerfil : public QWidget {
    Q_OBJECT

public:
    explicit PanelDePerfil(WorkspaceController& controlador, QWidget* parent = nullptr);
    void actualizar();
    ProfileEditCard* tarjetaDeTelefono() const { return telefono_; }
    // My photo (my letter without one) in its accent ring.
    UserAvatar* foto() const { return foto_; }
    // `_eliminarMiCuenta`: asks, deletes the account and signs out, or shows the failure.
    QCoro::Task<void> _eliminarMiCuenta();

Q_SIGNALS:
    void fotoPedida();
    void sesionCerrada();

private:
    QCoro::Task<void> guardarPerfil(std::optional<QString> nombre, std::optional<QString> telefono);

    QPointer<WorkspaceController> controlador_;
    UserAvatar* foto_ = nullptr;
    QToolButton* camara_ = nullptr;
    QLabel* ocupado_ = nullptr;
    ProfileEditCard* nombre_ = nullptr;
    ProfileEditCard* info_ = nullptr;
    ProfileEditCard* telefono_ = nullptr;
    QLabel* usuario_ = nullptr;
    QPushButton* eliminar_ = nullptr;
};

}  // namespace tolvan
