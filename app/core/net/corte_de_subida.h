#pragma once

#include <memory>

namespace tolvan {

class CancelToken;

// The cut handle of one upload: its request's cancel handle, and whether the user asked
// for the cut. Serves one upload; once the handle fired, further cuts do nothing.
class CorteDeSubida {
public:
    CorteDeSubida();

    // The user's cut: fires the handle with "cancelado por el usuario" unless it already
    // fired.
    void cortar();
    // The watchdog's cut: fires the handle with "sin avance"; the user flag stays false.
    void _cortarPorFaltaDeAvance();

    bool cortadoPorUsuario() const { return userCut_; }
    bool disparado() const;
    const std::shared_ptr<CancelToken>& cancelToken() const { return token_; }

private:
    std::shared_ptr<CancelToken> token_;
    bool userCut_ = false;
};

}  // namespace tolvan
