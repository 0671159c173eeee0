/*
 * Turns three embedded scripts into strings and splices them into an HTML page. The scripts work
 * together through page globals: the error capture fills window.__quorlErrors, which the bridge
 * client reads for its facts, and the fetch wrapper notes redirected origins in
 * window.__quorlProxied. The bridge client opens a WebSocket, dispatches incoming messages by
 * their type and answers over the same socket. injectBridge places the pieces so that the two head
 * scripts run early, while the bridge client starts at the end of the body.
 */
#include "web_preview/page_scripts.h"

namespace quorl {
namespace {

// Errors of the page, for the screen facts' "err".
const char kErrorCapture[] = R"JS(<script>(function(){
var list=window.__quorlErrors=[];
window.addEventListener('error',function(e){list.push(String(e&&e.message||e).slice(0,200));});
window.addEventListener('unhandledrejection',function(e){list.push(('promise: '+String(e&&e.reason)).slice(0,180));});
})();</script>)JS";

// Cross-origin calls that the browser refuses (CORS) go through the server's proxy from then on.
const char kFetchFallback[] = R"JS(<script>(function(){
var direct=window.fetch;if(!direct)return;var marked={};
function proxied(url){return '/__quorl_proxy/'+encodeURIComponent(url);}
window.fetch=function(input,options){
var url=input&&typeof input==='object'&&'url' in input?String(input.url):String(input);
if(!/^https?:\/\//i.test(url)||url.indexOf(location.origin)===0)return direct.apply(this,arguments);
var slash=url.indexOf('/',8);var origin=slash<0?url:url.slice(0,slash);
if(marked[origin])return direct.call(window,proxied(url),options);
return direct.apply(window,arguments).catch(function(){
if(!marked[origin]){marked[origin]=true;var seen=window.__quorlProxied=window.__quorlProxied||[];
if(seen.indexOf(origin)<0)seen.push(origin);}
return direct.call(window,proxied(url),options);});};
})();</script>)JS";

// Element ids are positions in document order among the nodes carrying data-quorl-src: the third
// is e2 in the tree and index 2 in the facts. They hold only while the DOM keeps that order, since
// highlight looks the number up afresh. A second pick on the same element climbs: if the hit is
// unchanged and inside the selection, the selection's nearest stamped ancestor is chosen. Shake
// detection samples at intervals of at least 50 ms and after 20 samples counts elements with four
// or more direction changes and 2 px of travel. The socket===s checks keep a replaced socket from
// sending or reconnecting.
const char kBridgeClient[] = R"JS(<script>(function(){
var socket=null,pick=false,selected=null,hovered=null,selBox=null,hoverBox=null,lastHit=null,savedCursor='';
function stamped(){return Array.prototype.slice.call(document.querySelectorAll('[data-quorl-src]'));}
function numberOf(el){return stamped().indexOf(el);}
function stampedSelf(node){while(node&&node.nodeType!==1)node=node.parentNode;
while(node&&node.nodeType===1){var s=node.getAttribute('data-quorl-src');if(s)return node;node=node.parentNode;}return null;}
function nameOf(el){return el.getAttribute('data-quorl-name')||el.tagName.toLowerCase();}
function box(el){var b=el.getBoundingClientRect();return {left:b.left,top:b.top,width:b.width,height:b.height};}
function open(){return socket&&socket.readyState===1;}
function send(m){if(open())socket.send(JSON.stringify(m));}
function tree(){var nodes=stamped().map(function(el,i){var b=box(el);
return {id:'e'+i,name:nameOf(el),src:el.getAttribute('data-quorl-src'),left:b.left,top:b.top,width:b.width,height:b.height};});
var vars=[],st=window.__quorlState,vs=window.__quorlVars;
if(st&&vs)Object.keys(vs).forEach(function(k){vars.push({name:k,value:st[vs[k]]});});
return {type:'tree',nodes:nodes,vars:vars};}
function hex(c){if(!c)return null;var m=String(c).match(/-?[\d.]+(e-?\d+)?/g);if(!m||m.length<3)return null;
if(m.length>3&&Number(m[3])===0)return null;var f=/^color\(/.test(c)?255:1,out='#';
for(var i=0;i<3;i++){var v=Math.max(0,Math.min(255,Math.round(Number(m[i])*f)));out+=(v<16?'0':'')+v.toString(16).toUpperCase();}
return out;}
var shake={last:new Map(),dir:new Map(),flips:new Map(),moved:new Map(),at:0,samples:0,n:0,idx:null};
function sampleShake(now){if(now-shake.at<50)return;shake.at=now;
stamped().slice(0,600).forEach(function(el,i){var b=el.getBoundingClientRect(),p=b.top+b.left,was=shake.last.get(el);shake.last.set(el,p);
if(was===undefined)return;var d=p-was,dir=d>0.5?1:d<-0.5?-1:0;if(!dir)return;
shake.moved.set(el,(shake.moved.get(el)||0)+Math.abs(d));var before=shake.dir.get(el);
if(before!==undefined&&before!==dir)shake.flips.set(el,(shake.flips.get(el)||0)+1);shake.dir.set(el,dir);});
if(++shake.samples<20)return;var count=0,best=null,most=0,all=stamped();
shake.flips.forEach(function(f,el){if(f>=4&&(shake.moved.get(el)||0)>=2){count++;if(f>most){most=f;best=el;}}});
shake.n=count;shake.idx=best?all.indexOf(best):null;shake.samples=0;shake.flips=new Map();shake.dir=new Map();shake.moved=new Map();}
function frame(now){sampleShake(now);requestAnimationFrame(frame);}requestAnimationFrame(frame);
window.__quorlShake=function(){return {n:shake.n,idx:shake.idx};};
function ownText(el){var t='';for(var c=el.firstChild;c;c=c.nextSibling)if(c.nodeType===3)t+=c.nodeValue;return t.trim().slice(0,120);}
function transparent(c){return !hex(c);}
function facts(){var all=stamped(),rootBox=document.getElementById('__rs')||document.scrollingElement||document.documentElement;
var cw=Math.round(rootBox.clientWidth),out={v:1,root:[cw,Math.round(Math.max(rootBox.scrollHeight,rootBox.clientHeight))],vh:Math.round(rootBox.clientHeight),n:[]};
all.forEach(function(el,i){var cs=getComputedStyle(el),b=el.getBoundingClientRect(),n={i:i},flags='';
var nm=el.getAttribute('data-quorl-name');if(nm)n.n=nm;
var up=el.parentNode,tr=false;while(up&&up.nodeType===1&&!up.getAttribute('data-quorl-src')){if(getComputedStyle(up).transform!=='none')tr=true;up=up.parentNode;}
if(up&&up.nodeType===1){var pi=all.indexOf(up);if(pi>=0&&pi!==i-1)n.p=pi;}
if(Math.round(b.left))n.x=Math.round(b.left);if(Math.round(b.top))n.y=Math.round(b.top);n.w=Math.round(b.width);n.h=Math.round(b.height);
var op=Number(cs.opacity);if(op<1)n.op=Math.round(op*100);
var t=ownText(el);if(t){n.t=t;var fw=parseInt(cs.fontWeight,10);n.ts=[hex(cs.color),Math.round(parseFloat(cs.fontSize)),isNaN(fw)?null:fw];
var lc=cs.webkitLineClamp||cs.lineClamp;if(lc&&lc!=='none'&&!isNaN(parseInt(lc,10)))n.ml=parseInt(lc,10);}
var bg=hex(cs.backgroundColor),image=false;
if(!bg&&cs.backgroundImage==='none'){for(var a=el.parentElement;a;a=a.parentElement){var acs=getComputedStyle(a);
if(acs.backgroundImage!=='none'){image=true;break;}var ab=hex(acs.backgroundColor);if(ab){bg=ab;break;}}}
else if(!bg&&cs.backgroundImage!=='none')image=true;
if(bg)n.bg=bg;
var bw=Math.round(parseFloat(cs.borderTopWidth)*10)/10;if(bw>0)n.bw=bw;var br=Math.round(parseFloat(cs.borderTopLeftRadius)*10)/10;if(br>0)n.br=br;
var parts=(el.getAttribute('data-quorl-src')||'').split(':');
if(parts.length>1){var path=parts.slice(0,-2).join(':')||parts[0];n.s=[path,Number(parts[parts.length-2]),Number(parts[parts.length-1])];}
if(tr||cs.transform!=='none')flags+='T';if(b.width<0.5&&b.height<0.5)flags+='z';if(op<=0)flags+='h';
if(cs.display==='none'||cs.visibility==='hidden')flags+='o';if(image)flags+='?';if(flags)n.f=flags;
out.n.push(n);});
var sw=Math.round(rootBox.scrollWidth);if(sw>cw+1){out.dw=sw;var far=-1,edge=0;
all.forEach(function(el,i){var cs=getComputedStyle(el),b=el.getBoundingClientRect();
if(cs.display!=='none'&&cs.visibility!=='hidden'&&b.width>0.5&&b.right>edge){edge=b.right;far=i;}});
if(far>=0&&edge>cw)out.dwn=far;}
var errs=window.__quorlErrors;if(errs&&errs.length)out.err=errs.slice(0,3);
var nv=0,rs=document.documentElement.style;for(var k=0;k<rs.length;k++){var pn=rs[k];if(pn.indexOf('--v-')===0||pn.indexOf('--b-')===0)nv++;}if(nv)out.nv=nv;
if(shake.n){out.sh=shake.n;if(shake.idx!==null)out.shn=shake.idx;}
if(window.__quorlLayoutLoop!==undefined){out.lp=window.__quorlLayoutLoop;
var loop=document.querySelector('[data-quorl-size="'+String(window.__quorlLayoutLoop).replace(/"/g,'\\"')+'"]'),self=loop&&stampedSelf(loop);
if(self)out.lpn=all.indexOf(self);}
return out;}
window.__quorlFacts=facts;
function makeBox(style){var d=document.createElement('div');
d.style.cssText='position:fixed;pointer-events:none;z-index:2147483646;border-radius:3px;display:none;'+style;
document.documentElement.appendChild(d);return d;}
function place(b,el){if(!b)return;if(!el){b.style.display='none';return;}var r=el.getBoundingClientRect();
b.style.display='block';b.style.left=r.left+'px';b.style.top=r.top+'px';b.style.width=r.width+'px';b.style.height=r.height+'px';}
function follow(){place(selBox,selected);if(pick)place(hoverBox,hovered);}
window.addEventListener('scroll',follow,true);window.addEventListener('resize',follow);
function select(el){selected=el;if(!selBox)selBox=makeBox('border:2px solid #6C5CE7;background:rgba(108,92,231,0.12)');
place(selBox,el);if(el&&el===hovered){hovered=null;place(hoverBox,null);}}
function setPick(on){if(on===pick)return;pick=on;if(!document.body)return;
if(on){savedCursor=document.body.style.cursor;document.body.style.cursor='crosshair';}
else{document.body.style.cursor=savedCursor;hovered=null;place(hoverBox,null);}}
document.addEventListener('mousemove',function(e){if(!pick)return;var el=stampedSelf(e.target);if(el===selected)el=null;
hovered=el;if(!hoverBox)hoverBox=makeBox('border:1px solid rgba(108,92,231,0.55)');place(hoverBox,el);},true);
function swallow(e){if(!pick)return;e.preventDefault();e.stopPropagation();}
document.addEventListener('pointerdown',swallow,true);document.addEventListener('click',swallow,true);
document.addEventListener('pointerup',function(e){if(!pick||!open()||e.button!==0)return;
var hit=stampedSelf(document.elementFromPoint(e.clientX,e.clientY)||e.target);if(!hit)return;
var chosen=hit;if(hit===lastHit&&selected&&selected.contains(hit)){var up=selected.parentNode&&stampedSelf(selected.parentNode);if(up)chosen=up;}
lastHit=hit;swallow(e);select(chosen);
var chain=[],all=stamped();for(var c=chosen;c;c=c.parentElement){if(c===chosen||(c.getAttribute('data-quorl-name')==='Macros'&&c.getAttribute('data-quorl-src')))
chain.push({name:c.getAttribute('data-quorl-name')||'',src:c.getAttribute('data-quorl-src'),id:'e'+all.indexOf(c)});}
var b=box(chosen);send({type:'selected',id:'e'+all.indexOf(chosen),name:nameOf(chosen),
text:(chosen.textContent||'').replace(/\s+/g,' ').trim().slice(0,80),src:chosen.getAttribute('data-quorl-src'),chain:chain,
left:b.left,top:b.top,width:b.width,height:b.height});},true);
function appearance(m){var mode=m.brightness==='dark'||m.brightness==='light'?m.brightness:'system';
if(window.R$theme&&typeof R$theme.simulate==='function'){R$theme.simulate(mode,!m.replay);return;}
if(mode==='system')document.documentElement.removeAttribute('data-theme');else document.documentElement.setAttribute('data-theme',mode);}
function locale(m){var segs=location.pathname.split('/').filter(function(s){return s;});
if(segs.length&&(m.known||[]).indexOf(segs[0])>=0){segs[0]=m.code;location.href='/'+segs.join('/');}else location.reload();}
function handle(m){switch(m.type){
case 'reload':location.reload();break;
case 'navigate':if(m.url)location.href=m.url;break;
case 'inspect':send(tree());break;
case 'facts':send({type:'facts',facts:facts()});break;
case 'highlight':{var el=stamped()[Number(String(m.id||'').replace(/^e/,''))];if(el)select(el);else{selected=null;place(selBox,null);}break;}
case 'clearHighlight':selected=null;place(selBox,null);break;
case 'setVar':{var st=window.__quorlState,vs=window.__quorlVars;if(st&&vs&&Object.prototype.hasOwnProperty.call(vs,m.name))st[vs[m.name]]=m.value;break;}
case 'appearance':appearance(m);break;
case 'locale':locale(m);break;
case 'selectMode':setPick(!!m.enabled);break;}}
function connect(){var s=new WebSocket((location.protocol==='https:'?'wss://':'ws://')+location.host+'/_bridge');socket=s;
s.onopen=function(){setTimeout(function(){if(socket===s)send(tree());},150);};
s.onmessage=function(e){var m;try{m=JSON.parse(e.data);}catch(_){return;}if(m&&typeof m==='object'&&typeof m.type==='string')handle(m);};
s.onclose=function(){if(socket===s){socket=null;setTimeout(connect,500);}};}
connect();
})();</script>)JS";

} // namespace

// Messages are cut to 200 characters and rejected promises to 180, counting their "promise: "
// prefix. The facts take the first three entries, so the earliest errors are the ones reported.
const QString& errorCaptureScript()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the UTF-8 text is decoded once, even when several threads make that first call
    // together.
    static const QString script = QString::fromUtf8(kErrorCapture);
    return script;
}

const QString& fetchFallbackScript()
{
    static const QString script = QString::fromUtf8(kFetchFallback);
    return script;
}

// The facts leave out defaults: the parent index p is missing when the parent is the element just
// before, x and y when they round to 0, op at full opacity. A colour such as rgb(108, 92, 231)
// becomes #6C5CE7, and one with zero alpha becomes null. The source attribute is split from its
// end, so a path containing a colon survives: C:a:12:5 gives the path C:a and the numbers 12 and
// 5.
const QString& bridgeClientScript()
{
    static const QString script = QString::fromUtf8(kBridgeClient);
    return script;
}

// Does not look for scripts from an earlier run, so call it once per page; a second call would
// insert a second set. Empty input is accepted and gives the error capture, the fetch wrapper and
// the bridge client, in that order.
QString injectBridge(const QString& html)
{
    // A working copy: Qt's implicit sharing detaches it on the first insertion, so the caller's
    // string is left as it was.
    QString page = html;
    // The last match is taken because the same text can occur earlier, for example in a script's
    // string literal.
    const qsizetype bodyEnd = page.lastIndexOf(QLatin1String("</body>"));
    if (bodyEnd >= 0)
        page.insert(bodyEnd, bridgeClientScript());
    else
        page.append(bridgeClientScript());
    // The error listeners come first so that they are in place when the fetch wrapper and the
    // page's own scripts run, and fetch is replaced before those scripts can keep a reference to
    // it.
    const QString head = errorCaptureScript() + fetchFallbackScript();
    // Searched after the insertion above, so the position fits the changed text. The bridge client
    // must stay free of a literal head tag, or a page without one would be matched inside the
    // script.
    const qsizetype headStart = page.indexOf(QLatin1String("<head>"));
    // The 6 is the length of the head tag: with the tag at 6, right after a bare html tag, the
    // scripts go in at 12.
    page.insert(headStart >= 0 ? headStart + 6 : 0, head);
    return page;
}

} // namespace quorl
