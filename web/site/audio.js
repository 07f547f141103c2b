// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the sound device (the module's WebAudioOutput calls it): one audio context
// per rate with the player worklet, at the buffers' own rate where the browser allows it (8000 Hz
// for the classic sound, 48 000 Hz for high quality), else at its own with the worklet
// resampling. Buffers are converted to floats and posted at once; the worklet's "done" goes back
// to the program.
'use strict';

class PageAudio {
    constructor() {
        this.players = new Map();  // rate -> { context, node }
        this.current = null;
        this.bits = 8;
        this.onDone = null;      // (id, start, end) => void
        this.onFailed = null;
        this.onCaptured = null;  // (start, samples) => void; for the tests
    }

    // Makes the context and the worklet of a rate ready (they load asynchronously, so before
    // START). Safe to call again.
    async prepare(rate) {
        if (this.players.has(rate)) return this.players.get(rate).ready;
        const player = {};
        player.ready = (async () => {
            let context;
            try {
                context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
            } catch (e) {
                context = new AudioContext({ latencyHint: 'interactive' });
            }
            await context.audioWorklet.addModule('worklet.js');
            const node = new AudioWorkletNode(context, 'tavik-player', {
                numberOfInputs: 0, outputChannelCount: [1], processorOptions: { rate },
            });
            node.connect(context.destination);
            node.port.onmessage = (e) => {
                const m = e.data;
                if (m.type === 'done' && this.current === player && this.onDone) {
                    this.onDone(m.id, m.start, m.end);
                } else if (m.type === 'captured' && this.onCaptured) {
                    this.onCaptured(m.start, m.samples);
                }
            };
            context.onstatechange = () => {
                if (context.state === 'closed' && this.current === player && this.onFailed) this.onFailed();
            };
            player.context = context;
            player.node = node;
            return player;
        })();
        this.players.set(rate, player);
        return player.ready;
    }

    // The first tap of the page lets its sound start.
    unlock() {
        for (const p of this.players.values()) if (p.context && p.context.state === 'suspended') p.context.resume();
    }

    open(rate, bits) {
        const player = this.players.get(rate);
        if (!player || !player.node) {
            this.prepare(rate);
            return false;
        }
        this.current = player;
        this.bits = bits;
        if (player.context.state !== 'running') player.context.resume();
        return true;
    }

    post(id, bytes) {
        const n = this.bits === 16 ? bytes.length >> 1 : bytes.length;
        const samples = new Float32Array(n);
        if (this.bits === 16) {
            const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
            for (let i = 0; i < n; ++i) samples[i] = view.getInt16(2 * i, true) / 32768;
        } else {
            for (let i = 0; i < n; ++i) samples[i] = (bytes[i] - 127) / 128;
        }
        this.current.node.port.postMessage({ type: 'buffer', id, samples }, [samples.buffer]);
    }

    flush() {
        if (this.current) this.current.node.port.postMessage({ type: 'flush' });
    }

    // As flush, but the next `frames` (at the buffers' rate) still play, faded to silence.
    fade(frames) {
        if (this.current) this.current.node.port.postMessage({ type: 'fade', frames });
    }

    close() {}

    now() {
        return performance.now();
    }

    // The tests: the frames played at `rate` from the next buffer on.
    async capture(rate, frames) {
        const player = await this.prepare(rate);
        player.node.port.postMessage({ type: 'capture', frames });
    }

    contextOf(rate) {
        const p = this.players.get(rate);
        return p && p.context;
    }
}
