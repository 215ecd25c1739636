#pragma once

// The small pieces the teams views are built of: a team's card, the own-status tile, the
// notices for an organisation without teams and a user without a team, a section title, a
// pill and a person's avatar in a ring of their availability's colour. Each is built from the
// sections' data as it is now and keeps no state.

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;

namespace tolvan {

class MobileWorkspaceController;
struct TolvanColors;

// A button of the teams views: filled in the accent, or outlined; 44 high.
QPushButton* botonDeEquipos(const QString& texto, NombreDeIcono nombre, bool lleno, const QString& clave,
                            QWidget* parent);

// The square in a team's colour, as a widget of its own.
class CuadradoDeEquipo final : public QWidget {
public:
    CuadradoDeEquipo(const QString& color, int lado, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString color_;
};

// A rounded plate behind its children: the surface (or raised) colour with a border; a
// clickable one is a button for the keyboard and assistive technology.
class PlacaDeEquipos : public QAbstractButton {
    Q_OBJECT
public:
    struct Forma {
        bool elevada = false;    // the raised colour instead of the surface
        bool destacada = false;  // an accent border
        bool conBorde = true;
        bool tocable = false;
        double radio = 14;
    };
    PlacaDeEquipos(Forma forma, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Forma forma_;
};

// The ring of the teams views' avatars: above a radius of 14, 2.5 wide with a gap of 2.5;
// otherwise 2 wide with a gap of 1.5.
AnilloDeAvatar anilloDeEquipos(double radio);
// `_AvatarConAro`: the person's avatar at `radio` inside a ring of the availability's colour,
// with the name and availability as its tooltip.
UserAvatar* _avatarConAro(const AvailabilityPerson& persona, const AvailabilityOption& estado, double radio,
                          QWidget* parent);

// `_Pastilla`: a small bold rounded label; highlighted in the accent.
class _Pastilla final : public QLabel {
    Q_OBJECT
public:
    _Pastilla(const QString& texto, bool destacada, QWidget* parent = nullptr);
};

// `_Seccion`: a bold title with an optional count after it.
class _Seccion final : public QWidget {
    Q_OBJECT
public:
    _Seccion(const QString& titulo, std::optional<int> cantidad, bool conMargen, QWidget* parent = nullptr);
};

// `_SinEquipos`: the organisation has no teams yet; an administrator gets the way to the
// administration panel.
class _SinEquipos final : public QWidget {
    Q_OBJECT
public:
    _SinEquipos(bool esAdmin, QWidget* parent = nullptr);
Q_SIGNALS:
    void alAbrirPanel();
};

// `_SinEquipoPropio`: the user belongs to no team.
class _SinEquipoPropio final : public QWidget {
    Q_OBJECT
public:
    explicit _SinEquipoPropio(QWidget* parent = nullptr);
};

// `_MiEstado`: my avatar and the availability the others see, "Cambiar" at its end; a tap
// (`clicked`) opens the availability picker at it. Made only when the controller has `me`.
class _MiEstado final : public PlacaDeEquipos {
    Q_OBJECT
public:
    _MiEstado(const AvailabilityPerson& yo, const AvailabilityOption& estado, QWidget* parent = nullptr);
    // The tile for the controller's `me`; nullptr without one.
    static _MiEstado* de(const MobileWorkspaceController& controller, QWidget* parent);
};

// `_TarjetaEquipo`: one team in a list of teams; a tap is its `clicked`. A list holds many of
// them, so the card paints its lines itself (the square, the name, the pills, the avatars and
// the texts) rather than holding a widget for each; only an avatar with a photo is a widget
// of its own, as the photo arrives later. Each avatar tells its name and availability as a
// tooltip.
class _TarjetaEquipo final : public PlacaDeEquipos {
    Q_OBJECT
public:
    _TarjetaEquipo(const Equipo& equipo, const MobileWorkspaceController& controller, bool seleccionada,
                   QWidget* parent = nullptr);
    ~_TarjetaEquipo() override;

    // What the card shows, as it was built.
    struct Contenido {
        QString color;
        QString nombre;
        std::vector<std::pair<QString, bool>> pastillas;  // text, highlighted
        struct Avatar {
            DatosDeAvatar datos;
            QString ayuda;  // the tooltip
        };
        std::vector<Avatar> avatares;
        QString mas;  // "+3", or empty
        QString conteo;
        QString informacion;  // empty: no third line
    };
    const Contenido& contenido() const { return contenido_; }

    // Where each piece goes at the card's width.
    struct Disposicion {
        QRect cuadrado;
        QRect nombre;
        std::vector<QRect> pastillas;
        std::vector<QRect> avatares;
        QRect mas;
        QRect conteo;
        QRect informacion;
        int alto = 0;
    };
    Disposicion disposicion(int ancho) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The texts' sizes in the card's font, measured once per font.
    struct Medidas {
        QString fuente;
        QSize nombre, mas, conteo, informacion;
    };
    const Medidas& medidas() const;
    // The layout at the card's width, made again only when the width or the font changes.
    const Disposicion& disposicionActual() const;
    void colocarFotos();

    Contenido contenido_;
    mutable std::optional<Medidas> medidas_;
    mutable std::optional<std::pair<int, Disposicion>> disposicion_;
    // The avatars with a photo, by their place in `contenido_.avatares`.
    std::vector<std::pair<size_t, UserAvatar*>> fotos_;
};

}  // namespace tolvan
