import QtQuick
import Velnor

// The owner's settings sheet at its end while three changes wait on a full disk: the sign-out row
// says that they are kept only while Velnor is open.
SettingsOwnerEnd {
    title: "Velnor — settings (owner, end), changes waiting on a full disk"
}
