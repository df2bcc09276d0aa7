/*
 * Counts open transactions so that saves asked for inside them collapse into one Commit().
 */
#include "engine/prefs/PrefsStore.h"

namespace kestrel {

bool PrefsStore::Save()
{
    if (openTransactions_ > 0) {
        saveDue_ = true;
        return true;
    }
    const bool saved = Commit();
    if (saved)
        ++commits_;
    return saved;
}

PrefsTransaction::PrefsTransaction(PrefsStore& store) : store(store) { ++store.openTransactions_; }

PrefsTransaction::~PrefsTransaction()
{
    if (--store.openTransactions_ > 0 || !store.saveDue_)
        return;
    // Cleared before Save(), which now finds no open scope and commits.
    store.saveDue_ = false;
    store.Save();
}

}  // namespace kestrel
