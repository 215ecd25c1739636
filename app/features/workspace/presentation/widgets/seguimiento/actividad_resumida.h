#pragma once

// `ActividadResumida`: a task's activity with its runs of attachments folded into one line,
// showing the first three lines until the user asks for the rest. The screen that shows it
// draws each line itself, through the narrow interface it hands in.

#include "features/workspace/domain/models/resumen_de_actividad.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;
class QVBoxLayout;

namespace tolvan {

// Builds the view of one line of the activity.
class ConstructorDeEntradas {
public:
    virtual ~ConstructorDeEntradas() = default;
    virtual QWidget* construirEntrada(const EntradaResumida& entrada, QWidget* parent) = 0;
};

class ActividadResumida : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisiblesPlegada = 3;

    // `construirEntrada` outlives the view.
    ActividadResumida(std::vector<ActivityLogEntry> entradas, ConstructorDeEntradas& construirEntrada,
                      QWidget* parent = nullptr);

    // Shows other entries; whether the list is expanded stays as it was.
    void setEntradas(std::vector<ActivityLogEntry> entradas);

    bool expandida() const { return expandida_; }
    // The button's text: "Ver menos" while expanded, else "Ver ", the hidden count and " más".
    static QString textoDelBoton(int ocultas, bool expandida);
    // The folded lines and how many of them show.
    const std::vector<EntradaResumida>& resumidas() const { return resumidas_; }
    int visibles() const;

private:
    void reconstruir();
    void alternar();

    std::vector<ActivityLogEntry> entradas_;
    ConstructorDeEntradas& construirEntrada_;
    std::vector<EntradaResumida> resumidas_;
    bool expandida_ = false;
    QVBoxLayout* columna_ = nullptr;
    QWidget* lineas_ = nullptr;
    QPushButton* boton_ = nullptr;
};

}  // namespace tolvan
