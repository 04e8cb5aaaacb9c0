/*
 * Finishes the object that MonoSingleton<T>::Instance creates, once its component is added and
 * recorded.
 */
#include "core/MonoSingleton.h"

#include <string>

namespace skewers {

void MonoSingleton<>::FinishSingletonObject(GameObject& go, std::string_view fullTypeName) {
  go.SetName("(singleton) " + std::string(fullTypeName));
  go.DontDestroyOnLoad();
}

}  // namespace skewers
