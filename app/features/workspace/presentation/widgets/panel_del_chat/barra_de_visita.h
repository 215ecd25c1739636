#pragma once

// The bar over the feed of a team's group that the user entered as a visitor: an eye, the
// sentence that says so (with the visitor's own team when it is known) and "Salir", which
// ends the visit. Everything is drawn in the visited team's colour, made legible on the
// surface. The bar asks its owner to end the visit and says so when that failed; the chat
// leaves the list when the server drops it, never through the bar.

#include "core/ui/colores/color_de_equipo.h"
#include "features/workspace/presentation/viewmodels/visita_del_chat.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLabel;

namespace tolvan {

// What the bar needs of its owner: ending the visit to a team.
class SalidaDeVisita {
public:
    virtual ~SalidaDeVisita() = default;
    // True when the visit ended.
    virtual QCoro::Task<bool> salirDeVisita(QString equipoId) = 0;
};

// The "Salir" text button, painted in the bar's ink.
class BotonSalirDeVisita : public QAbstractButton {
    Q_OBJECT

public:
    explicit BotonSalirDeVisita(QWidget* parent = nullptr);
    void setTinta(const QColor& tinta);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor tinta_;
    bool encima_ = false;
};

class BarraDeVisita : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kFalloAlSalir = "No pudimos terminar la visita. Volvé a intentar.";

    struct Colores {
        QColor fondo;  // the team's colour at 10 % over the surface
        QColor tinta;  // the team's colour, legible on the surface (4.5)
    };
    static Colores coloresDe(const TolvanColors& colores, const std::optional<QString>& equipoColor);
    // The sentence as shown, in rich text (the origin team in bold) and as plain text.
    static QString textoDe(const VisitaDelChat& visita);
    static QString textoPlanoDe(const VisitaDelChat& visita);

    explicit BarraDeVisita(SalidaDeVisita& salida, QWidget* parent = nullptr);

    // The open chat's visit: the bar shows only for a visit with its team; hidden otherwise.
    void setVisita(const VisitaDelChat& visita);
    const VisitaDelChat& visita() const { return visita_; }
    // A leave request is under way ("Salir" is disabled meanwhile).
    bool saliendo() const { return _saliendo; }
    BotonSalirDeVisita* botonSalir() const { return salir_; }
    QString textoMostrado() const;
    Colores colores() const;

    // "Salir": asks the owner to end the visit; an answer other than true is explained in an
    // error toast.
    QCoro::Task<void> _salir();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void actualizar();

    SalidaDeVisita& salida_;
    VisitaDelChat visita_;
    bool _saliendo = false;
    QWidget* ojo_ = nullptr;
    QLabel* texto_ = nullptr;
    BotonSalirDeVisita* salir_ = nullptr;
};

}  // namespace tolvan
