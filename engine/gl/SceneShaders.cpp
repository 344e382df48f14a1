/*
 * Holds the GLSL text of the scene renderer's programs and pairs each vertex stage with its
 * fragment stage under a name; no GL call is made here. The sky function is a string macro pasted
 * into the lit and sky fragments, after their #version line because GLSL wants that line first.
 * Attribute locations and uniform names form the contract with the code that fills buffers and
 * sets values, so a change to either must be made on both sides. Where both stages of a program
 * declare the same uniform, it is one variable and the declarations must agree.
 */
#include "engine/gl/SceneShaders.h"

namespace engine::gl {

namespace {

// The sky's colours, shared by the sky, the ambient light and reflections so they agree.
#define CORVANTEL_SKY_GLSL                                                               \
  "uniform vec3 uSkyZenith;\n"                                                           \
  "uniform vec3 uSkyHorizon;\n"                                                          \
  "uniform vec3 uSkyGround;\n"                                                           \
  "vec3 SkyColor(vec3 d) {\n"                                                            \
  "  float y = d.y;\n"                                                                   \
  "  if (y >= 0.0) return mix(uSkyHorizon, uSkyZenith, pow(clamp(y, 0.0, 1.0), 0.6));\n" \
  "  return mix(uSkyHorizon, uSkyGround, clamp(-y * 4.0, 0.0, 1.0));\n"                  \
  "}\n"

// A mat4 attribute takes four locations, so iModel fills 4 to 7 and iColor starts at 8. The normal
// trick, traced: scale (2,1,1) and normal (0.6,0.8,0) divide to (0.15,0.8,0), and the matrix makes
// that (0.3,0.8,0), the inverse transpose's result before normalising. The 1e-12 floor avoids
// dividing by zero on a flattened axis. uPointCount must stay within the 12 array slots. A cone
// cosine of 0.5 fades light in from 0.5 to full at 0.6; -1 skips the cone. Keep this loop's
// falloff and cone in step with the fragment shader's.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform int uPointCount;
uniform int uPointPerVertex;  // point lights shaded at the vertices (cheap) or the pixels
uniform vec4 uPointPositionRange[12];
uniform vec4 uPointColor[12];  // rgb × intensity, w = cosine of the half cone (-1: all round)
uniform vec4 uPointDirection[12];
out vec3 vPointLight;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec4 vShadow;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  // For a model of rotation times per-axis scale, dividing by the squared column lengths gives
  // the inverse transpose without inverting per vertex.
  vec3 s = vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz),
                dot(iModel[2].xyz, iModel[2].xyz));
  vec3 n = normalize(mat3(iModel) * (aNormal / max(s, vec3(1e-12))));
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv;
  vColor = aColor * iColor;
  vParams = iParams;
  vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  vPointLight = vec3(0.0);
  if (uPointPerVertex == 1) {
    for (int i = 0; i < uPointCount; ++i) {
      vec3 toLight = uPointPositionRange[i].xyz - world.xyz;
      float d = length(toLight);
      float range = uPointPositionRange[i].w;
      if (d >= range) continue;
      vec3 l = toLight / max(d, 1e-4);
      float falloff = 1.0 - (d * d) / (range * range);
      float cone = 1.0;
      if (uPointColor[i].w > -1.0) {
        cone = smoothstep(uPointColor[i].w, mix(uPointColor[i].w, 1.0, 0.2),
                          dot(-l, uPointDirection[i].xyz));
      }
      vPointLight += uPointColor[i].rgb * max(dot(n, l), 0.0) * falloff * falloff * cone;
    }
  }
  gl_Position = uViewProjection * world;
}
)";

// vParams steers each instance: x is reflectivity, y above 0.5 receives the sun's shadow, z above
// 0.5 returns the plain colour before lighting and fog, and w above 0.5 samples the texture.
// Points outside the shadow map count as lit, and shadows fade over the outer twelfth of it: at
// 0.04 from an edge only 0.48 of the shadow applies. Point light falloff is squared, 0.5625 at
// half range, and reaches zero at the range, so skipping farther lights leaves no seam. Lights
// shaded per vertex give no highlights, as those are added only in the pixel loop. Fog comes last
// so that it covers reflections too.
constexpr const char* kLitFragment = "#version 330 core\n" CORVANTEL_SKY_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec4 vShadow;
in vec3 vPointLight;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;  // where the sunlight goes
uniform vec3 uSunColor;      // colour × intensity; black without a sun
uniform sampler2DShadow uShadowMap;
uniform int uShadowsOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uBaked;        // flat baked-style light, no sun shading or shadows
uniform int uReflections;  // metals reflect the sky
uniform int uPointCount;
uniform int uPointPerVertex;
uniform int uPointSpecular;  // highlights of point and spot lights (the top levels)
uniform vec4 uPointPositionRange[12];
uniform vec4 uPointColor[12];
uniform vec4 uPointDirection[12];
uniform sampler2D uMainTex;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, end in metres
uniform vec3 uAmbientUp;    // light from the sky above and from the ground below
uniform vec3 uAmbientDown;
uniform int uShadowTaps;    // 1: one bilinear compare, 4: a softer edge
out vec4 fragColor;

float SunShadow(vec3 n) {
  if (uShadowsOn == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015;
  float lit;
  if (uShadowTaps == 1) {
    lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
  } else {
    // Four bilinear compare taps: a soft 3x3 texel edge.
    lit = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
    lit *= 0.25;
  }
  // Fade out towards the edge of the shadowed area instead of cutting off.
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
  return mix(1.0, mix(1.0, lit, uShadowStrength), fade);
}

void main() {
  vec4 albedo = vColor;
  if (vParams.w > 0.5) albedo *= texture(uMainTex, vUv);
  if (vParams.z > 0.5) {
    fragColor = albedo;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPosition - vWorld);
  vec3 ambient = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5);
  vec3 light;
  vec3 specular = vec3(0.0);
  float reflex = clamp(vParams.x, 0.0, 1.0);
  float shininess = mix(24.0, 96.0, reflex);
  float specularStrength = mix(0.08, 0.6, reflex);
  if (uBaked == 1) {
    // Baked look: evenly lit by sky and sun alike, faces told apart only softly.
    light = ambient * 0.5 + uSunColor * (0.45 + 0.1 * n.y);
  } else {
    vec3 l = -uSunDirection;
    float ndl = max(dot(n, l), 0.0);
    float shadow = vParams.y > 0.5 ? SunShadow(n) : 1.0;
    // What the sun does not reach still has the sky and the light bounced off the sunlit
    // surroundings; with the sky's half alone a street in a building's shadow went black.
    vec3 fill = ambient * 0.9 + uSunColor * 0.14;
    light = fill + uSunColor * ndl * shadow * 0.55;
    vec3 h = normalize(l + v);
    specular += uSunColor * pow(max(dot(n, h), 0.0), shininess) * specularStrength * shadow *
                step(0.0, ndl);
  }
  light += vPointLight;
  int perPixel = uPointPerVertex == 1 ? 0 : uPointCount;
  for (int i = 0; i < perPixel; ++i) {
    vec3 toLight = uPointPositionRange[i].xyz - vWorld;
    float d2 = dot(toLight, toLight);
    float range = uPointPositionRange[i].w;
    if (d2 >= range * range) continue;
    vec3 l = toLight * inversesqrt(max(d2, 1e-8));
    float falloff = 1.0 - d2 / (range * range);
    falloff *= falloff;
    float cone = 1.0;
    if (uPointColor[i].w > -1.0) {
      float c = dot(-l, uPointDirection[i].xyz);
      cone = smoothstep(uPointColor[i].w, mix(uPointColor[i].w, 1.0, 0.2), c);
    }
    float ndl = max(dot(n, l), 0.0);
    light += uPointColor[i].rgb * ndl * falloff * cone;
    if (uPointSpecular == 1) {
      vec3 h = normalize(l + v);
      specular += uPointColor[i].rgb * pow(max(dot(n, h), 0.0), shininess) * specularStrength *
                  falloff * cone * step(0.0, ndl);
    }
  }
  vec3 color = albedo.rgb * light + specular;
  if (uReflections == 1 && reflex > 0.0) {
    vec3 r = reflect(-v, n);
    // Metal tints what it reflects only partly, so painted metal still shows the sky; grazing
    // angles reflect more.
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 environment = SkyColor(r) * mix(vec3(1.0), albedo.rgb, 0.4);
    color = mix(color, environment, clamp(reflex * mix(0.45, 1.0, fresnel) * 0.85, 0.0, 1.0));
  }
  float fog = clamp((length(uCameraPosition - vWorld) - uFogRange.x) /
                    max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  color = mix(color, uFogColor, fog * fog);
  fragColor = vec4(color, albedo.a);
}
)";

// Position and model matrix sit at the same locations as in the lit shader, so one vertex layout
// can feed both. The matrix set here must match the lit shader's uShadowMatrix, or the depths
// compared there belong to different places. The normal offset is applied only on the receiving
// side, not to casters.
constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 iModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0)); }
)";

// Depth is written without any fragment code. No texture is read and nothing is discarded, so a
// mesh with transparent texels still casts the shadow of its whole shape.
constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Vertex ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), so a draw of three vertices needs no
// vertex buffer. With z equal to w the sky lies on the far plane, where a GL_LESS test against
// depth cleared to 1.0 would reject it.
constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected to the far plane, and subtracting the camera position leaves the view
// direction, so the inverse matrix must include the camera's translation. Looking straight at the
// sun adds 4.15 times its colour; 20 degrees away the disc term is practically gone and the wide
// glow adds about 0.07. SkyColor gives the horizon colour from both sides at y = 0, so no line
// shows there.
constexpr const char* kSkyFragment = "#version 330 core\n" CORVANTEL_SKY_GLSL R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCameraPosition);
  vec3 color = SkyColor(d);
  float sun = max(dot(d, -uSunDirection), 0.0);
  color += uSunColor * (pow(sun, 800.0) * 4.0 + pow(sun, 12.0) * 0.15);
  fragColor = vec4(color, 1.0);
}
)";

// Positions are already in world space, so there is no model matrix. Location 1 carries colour
// here, not a normal, so the lit meshes' vertex layout does not fit. The point size counts only
// for point draws with GL_PROGRAM_POINT_SIZE enabled.
constexpr const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  gl_PointSize = 2.0;
}
)";

// Alpha passes through unchanged, so the blend state decides whether it makes anything
// transparent.
constexpr const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// No matrix is applied, so sprites stay round only if their corners were already corrected for the
// aspect ratio. The fixed z says nothing of the light's distance, so a depth test cannot hide a
// flare properly.
constexpr const char* kFlareVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;  // NDC
layout(location = 1) in vec2 aUv;        // -1..1 across the sprite
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The incoming alpha is the streak's strength, not opacity. The output alpha is 0, so blending
// must add the colour unscaled; a GL_SRC_ALPHA source factor would erase the sprite. Halfway out
// the glow is about 0.18, and it reaches zero at radius 1, before the quad's corners.
constexpr const char* kFlareFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vUv);
  float glow = pow(max(1.0 - r, 0.0), 2.5);
  // A thin horizontal streak through the brightest sprites.
  float streak = max(1.0 - abs(vUv.y) * 18.0, 0.0) * max(1.0 - abs(vUv.x), 0.0) * vColor.a;
  fragColor = vec4(vColor.rgb * (glow + streak * 0.6), 0.0);
}
)";

#undef CORVANTEL_SKY_GLSL

}  // namespace

// Fields are filled by position and all are const char*, so swapped stages would still compile.
// The header's extern declarations give these constants external linkage; without that include
// they would be private to this file.
const SceneShaderSource kLitShader{"Lit", kLitVertex, kLitFragment};
const SceneShaderSource kShadowShader{"ShadowDepth", kShadowVertex, kShadowFragment};
// The name string is separate from the constant's name, and tests that override a shader select it
// by that string.
const SceneShaderSource kSkyShader{"Sky", kSkyVertex, kSkyFragment};
const SceneShaderSource kColorShader{"Color", kColorVertex, kColorFragment};
const SceneShaderSource kFlareShader{"LensFlare", kFlareVertex, kFlareFragment};

}  // namespace engine::gl
