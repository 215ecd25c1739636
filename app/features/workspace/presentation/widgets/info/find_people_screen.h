#pragma once

// The find-people page ("Buscar personas"): searches the workspace's users as the user types
// (after the search's pause) and opens a direct chat with the one tapped, then closes.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "features/workspace/presentation/viewmodels/buscador_con_pausa.h"
#include <qcoro/qcorotask.h>
#endif

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class IndicadorDeCarga;
class WorkspaceController;

class FindPeopleScreen : public QWidget {
    Q_OBJECT
public:
    explicit FindPeopleScreen(WorkspaceController& controller, Clock& clock = Clock::system(),
                              QWidget* parent = nullptr);
    ~FindPeopleScreen() override;

    QLineEdit* campo() const { return campo_; }
    const BuscadorConPausa& buscador() const { return *buscador_; }
    bool abriendo() const { return abriendo_; }

    static QString textoDeAyuda() {
        return QStringLiteral("Escribí al menos 2 caracteres para buscar a alguien de Tolvan.");
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _body();
    QCoro::Task<void> _open(PersonaEncontrada persona);

    WorkspaceController& controller_;
    FuenteDelWorkspace fuente_;
    std::unique_ptr<BuscadorConPausa> buscador_;
    QLineEdit* campo_;
    QWidget* cuerpo_;
    QVBoxLayout* filas_;
    bool abriendo_ = false;
};

}  // namespace tolvan
