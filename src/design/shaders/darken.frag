#version 440
// Darkens what the item draws by `brightness` (0 to -1) towards black, leaving its transparency:
// the pressed feedback of the custom buttons.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float brightness;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    // The texture is premultiplied: scaling the colour alone keeps it so.
    vec4 color = texture(source, qt_TexCoord0);
    fragColor = vec4(color.rgb * (1.0 + min(brightness, 0.0)), color.a) * qt_Opacity;
}
