#include "platform/window/edit_text.h"

namespace kestry::platform {

std::unique_ptr<IEditText> CreateDefaultEditText()
{
    return CreateFallbackEditText();
}

}  // namespace kestry::platform
