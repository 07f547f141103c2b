// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device's player: plays the buffers posted to it back to back at the exact frame and
// posts back, for each, the frames at which it began and ended ("done"). Where the context does
// not run at the buffers' rate, it resamples them linearly. Between buffers it plays silence.
class TavikPlayer extends AudioWorkletProcessor {
    constructor(options) {
        super();
        this.rate = options.processorOptions.rate;  // of the buffers
        this.queue = [];
        this.at = 0;  // position in the head buffer, in its own samples (fractional when resampling)
        this.started = -1;  // output frame at which the head buffer began
        this.capture = null;  // { frames, samples, start }: the output from the next buffer on
        this.fade = null;  // { length, done, old }: a fade-out of the `old` buffers at the head
        this.port.onmessage = (e) => this.message(e.data);
    }

    message(m) {
        if (m.type === 'buffer') {
            this.queue.push(m);
        } else if (m.type === 'flush') {
            this.queue = [];
            this.at = 0;
            this.started = -1;
            this.fade = null;
        } else if (m.type === 'fade') {
            // The buffers queued now play on for the fade's frames, then the rest of them goes.
            const length = Math.max(1, Math.round(m.frames * sampleRate / this.rate));
            this.fade = { length, done: 0, old: this.queue.length };
        } else if (m.type === 'capture') {
            this.capture = { frames: m.frames, samples: new Float32Array(m.frames), start: -1, got: 0 };
        }
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const step = this.rate / sampleRate;
        for (let i = 0; i < out.length; ++i) {
            let v = 0;
            const head = this.queue[0];
            if (head) {
                if (this.started < 0) {
                    this.started = currentFrame + i;
                    if (this.capture && this.capture.start < 0) this.capture.start = this.started;
                }
                const s = head.samples;
                const k = Math.floor(this.at);
                const f = this.at - k;
                v = f === 0 || k + 1 >= s.length ? s[k] : s[k] + (s[k + 1] - s[k]) * f;
                this.at += step;
                if (this.at >= s.length) {
                    this.queue.shift();
                    if (this.fade && this.fade.old > 0) --this.fade.old;
                    this.port.postMessage({ type: 'done', id: head.id, start: this.started, end: currentFrame + i + 1 });
                    this.at -= s.length;
                    this.started = -1;
                    if (!this.queue[0]) this.at = 0;
                }
            }
            const fade = this.fade;
            if (fade && fade.old > 0) {
                // A raised cosine down to exactly 0 at the fade's last frame.
                ++fade.done;
                v *= fade.done >= fade.length ? 0 : 0.5 + 0.5 * Math.cos(Math.PI * fade.done / fade.length);
                if (fade.done >= fade.length) {
                    this.queue.splice(0, fade.old);
                    this.at = 0;
                    this.started = -1;
                    this.fade = null;
                }
            } else if (fade) {
                this.fade = null;
            }
            out[i] = v;
            const c = this.capture;
            if (c && c.start >= 0 && c.got < c.frames) {
                c.samples[c.got++] = v;
                if (c.got === c.frames) {
                    this.port.postMessage({ type: 'captured', start: c.start, samples: c.samples });
                    this.capture = null;
                }
            }
        }
        return true;
    }
}
registerProcessor('tavik-player', TavikPlayer);
