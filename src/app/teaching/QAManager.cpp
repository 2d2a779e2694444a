/*
 * One function-local instance holds the flag; a reset assigns over it, so references stay valid.
 */
#include "app/teaching/QAManager.h"

namespace ktplox {

QAManager& QAManager::Manager() {
    static QAManager manager;
    return manager;
}

void QAManager::ResetForTests() { Manager() = QAManager(); }

void QAManager::Initialize() {
    if (_initialized) {
        return;
    }
    _initialized = true;
}

}  // namespace ktplox
