#pragma once

// The people section on wide windows (`_DesktopPeoplePanel`): my status with one-click status
// chips, the count of people per status, and everybody else as cards in a grid of
// (width − 48) / 260 columns, offline people last. A card opens the person's screen as a
// 760-wide dialog. It follows the sections controller: each change sorts and counts again,
// and only the cards whose person or status changed repaint. The grid is virtual: only the
// cards in and near the view exist.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_personas.h"

#include "core/ui/controles/user_avatar.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;
class UserAvatar;
class _PeopleEmpty;

// `_PersonaEscritorio`: one person's card: the avatar, the name, the shown option and a
// chevron; one button for assistive technology ("Ana, Ocupada"). A grid shows dozens: the
// card paints an initial's avatar itself, and holds an avatar widget only for a photo.
class _PersonaEscritorio final : public QAbstractButton {
    Q_OBJECT
public:
    explicit _PersonaEscritorio(const PersonaMostrada& persona, QWidget* parent = nullptr);
    // Shows other data; false (and no repaint) when nothing it shows changed.
    bool setPersona(const PersonaMostrada& persona);
    const PersonaMostrada& persona() const { return persona_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The avatar as the card paints it, or, with a photo, as a widget of its own.
    void mostrarAvatar();
    QRect cajaDelAvatar() const;

    PersonaMostrada persona_;
    DatosDeAvatar datosDeAvatar_;
    QPointer<UserAvatar> avatar_;
    // The name and the option as painted, cut to a width in a font.
    struct Textos {
        int ancho = -1;
        QString fuente;
        QString nombre;
        QString estado;
    };
    Textos textos_;
};

// The grid of cards, as high as all of them; it makes the cards of the rows near `vista`.
class MallaDePersonas final : public QWidget {
    Q_OBJECT
public:
    MallaDePersonas(QWidget* vista, QWidget* parent = nullptr);
    void setPersonas(std::vector<PersonaMostrada> personas);
    int columnas() const { return columnas_; }
    // The cards that exist now, by user id.
    const std::map<QString, _PersonaEscritorio*>& tarjetas() const { return tarjetas_; }
    // Makes and places the cards near the view; drops the others.
    void colocar();
    QSize sizeHint() const override;

Q_SIGNALS:
    void alTocar(QString userId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> vista_;
    std::vector<PersonaMostrada> personas_;
    std::map<QString, _PersonaEscritorio*> tarjetas_;
    int columnas_ = 1;
};

class _DesktopPeoplePanel final : public QScrollArea {
    Q_OBJECT

public:
    explicit _DesktopPeoplePanel(MobileWorkspaceController& controller, QWidget* parent = nullptr);

    const PreparacionDelPanel& preparacion() const { return preparacion_; }
    MallaDePersonas* malla() const { return malla_; }

Q_SIGNALS:
    void onNuevoChat();
    // "Nuevo estado": the status editor for a new option.
    void alNuevoEstado();
    // "Editar mis estados": the "Mi estado" picker at `ancla`.
    void alEditarMisEstados(QWidget* ancla);
    // A task chosen on a person's screen opened from here.
    void alAbrirTarea(MobileTask task);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reconstruir();
    void rehacerMiEstado();
    void rehacerCabecera();
    void abrirPersona(const QString& userId);

    MobileWorkspaceController& controller_;
    PreparacionDelPanel preparacion_;
    QVBoxLayout* columna_;
    QWidget* miEstado_ = nullptr;
    QWidget* cabecera_ = nullptr;
    _PeopleEmpty* vacio_ = nullptr;
    MallaDePersonas* malla_;
    QString firmaDeMiEstado_;
    QString firmaDeCabecera_;
};

}  // namespace tolvan
